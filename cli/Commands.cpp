// The list of pellwin-cli's commands, and the steps that several of them share.
#include "Command.h"

#include "CliHost.h"
#include "WodReader.h"

#include <algorithm>
#include <cstdio>

namespace pellwin::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        InfoCommand(),
        ExportCommand(),
        TableCommand(),
        ReportCommand(),
        GraphCommand(),
    };
    return commands;
}

const Command* FindCommand(std::string_view name) {
    const auto& all = Commands();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
    return it == all.end() ? nullptr : &*it;
}

void Print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

bool ReadWod(Context& c, CliHost& host, const std::string& path, const std::string& payload) {
    c.g.selectedPayload = payload;
    host.beginFile(path);
    return ReadWodFile(c.g, path, host, c.loc).outcome == ReadOutcome::Completed;
}

std::string CheckPayload(const Arguments& a, const std::string& command) {
    const auto payload = a.value("--payload");
    return payload ? ParsePayload(*payload, "--payload", command) : std::string("A");
}

} // namespace pellwin::cli
