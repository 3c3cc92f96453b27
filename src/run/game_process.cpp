#include "run/game_process.h"

namespace zephr {

GameProcess::GameProcess() : state(std::make_shared<State>()) {}
GameProcess::~GameProcess() {
    if (thread.joinable()) thread.detach();
}
bool GameProcess::start(const std::filesystem::path&, const std::vector<std::string>&,
                        const std::filesystem::path&, std::string& error,
                        const std::filesystem::path&) {
    error = "The game could not be started (2).";
    return false;
}
std::string run_and_read_output(const std::filesystem::path&, const std::vector<std::string>&) {
    return {};
}

}  // namespace zephr
