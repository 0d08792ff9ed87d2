// The program as shipped, plus the test probe, a count of the commands it handles, and a record
// of their answers (which outlives the process, for calls whose page goes away with the window).

#include <cstdlib>
#include <fstream>
#include <memory>

#include "commands.h"
#include "probe.h"
#include "startup.h"

namespace {

// Each answer as one line: the command's name, "ok" or "rejected", and the answer's JSON.
shell::Reply recorded(shell::Reply reply, std::string name) {
  const char* path = std::getenv("QUILLMOOR_PROBE_ANSWERS");
  auto original = std::make_shared<shell::Reply>(std::move(reply));
  return shell::Reply([original, name = std::move(name), path = std::string(path ? path : "")](
                          bool ok, std::string json) {
    if (!path.empty()) {
      std::ofstream(path, std::ios::app)
          << name << '\t' << (ok ? "ok" : "rejected") << '\t' << json << '\n';
    }
    auto value = shell::Json::parse(json);
    ok ? original->resolve(value) : original->reject(value);
  });
}

}  // namespace

int main(int argc, char** argv) {
  quillmoor::run(quillmoor::arguments_of(argc, argv), [](shell::Builder& builder,
                                                         const quillmoor::PresenceSlot& presence,
                                                         shell::Platform& platform) {
    auto counts = std::make_shared<quillmoor::test::CommandCounts>();
    auto real = quillmoor::make_command_handler(platform, quillmoor::configured_opener(), presence);
    builder.command_handler([counts, real = std::move(real)](shell::Invocation& call) {
      ++(*counts)[call.name];
      call.reply = recorded(std::move(call.reply), call.name);
      return real(call);
    });
    builder.plugin(quillmoor::test::probe_plugin(counts));
  });
}
