// The program as shipped, plus the test probe and a count of the commands it handles.

#include <memory>

#include "build_settings.h"
#include "commands.h"
#include "probe.h"
#include "startup.h"

int main() {
  quillmoor::run([](shell::Builder& builder) {
    auto counts = std::make_shared<quillmoor::test::CommandCounts>();
    quillmoor::OpenerSettings opener{
        std::string(quillmoor::build::url_opener),
        {quillmoor::build::open_url_schemes.begin(), quillmoor::build::open_url_schemes.end()}};
    builder.command_handler([counts, real = quillmoor::make_command_handler(std::move(opener))](
                                shell::Invocation& call) {
      ++(*counts)[call.name];
      return real(call);
    });
    builder.plugin(quillmoor::test::probe_plugin(counts));
  });
}
