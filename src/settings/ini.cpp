#include "settings/ini.h"

namespace zephr {

Ini::Ini(std::filesystem::path file) : path(std::move(file)) {}
void Ini::load() { lines.clear(); }
bool Ini::save() const { return false; }
std::string Ini::get(std::string_view, std::string_view) const { return {}; }
void Ini::set(std::string_view, std::string_view, std::string_view) {}

}  // namespace zephr
