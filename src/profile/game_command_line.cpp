#include "profile/game_command_line.h"

namespace zephr {

std::vector<std::string> build_args(const ArgsRequest&) { return {}; }
bool option_on(const Ini&, const char*) { return false; }
std::vector<std::string> arguments_for(const Ini&, const std::filesystem::path&) { return {}; }

}  // namespace zephr
