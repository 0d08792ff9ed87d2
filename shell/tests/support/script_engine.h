#pragma once
// A JavaScript engine of its own for a test: the web view's, without a page, a display or a
// window, for scripts that need no document. Promise jobs run before an evaluation returns.

#include <jsc/jsc.h>

#include <string>
#include <string_view>

#include "shell/expected.h"
#include "shell/glib/handles.h"

namespace shell::testing {

class ScriptEngine {
 public:
  ScriptEngine() : context_(glib::Ref<JSCContext>::adopt(jsc_context_new())) {}

  // The script's value as a string, or the text of what it threw.
  Expected<std::string> evaluate(std::string_view script) {
    auto value = glib::Ref<JSCValue>::adopt(
        jsc_context_evaluate(context_.get(), script.data(), static_cast<gssize>(script.size())));
    if (JSCException* thrown = jsc_context_get_exception(context_.get())) {
      glib::GCharPtr report(jsc_exception_report(thrown));
      jsc_context_clear_exception(context_.get());
      return Error{report ? report.get() : "an exception"};
    }
    glib::GCharPtr text(jsc_value_to_string(value.get()));
    return std::string(text ? text.get() : "");
  }

 private:
  glib::Ref<JSCContext> context_;
};

}  // namespace shell::testing
