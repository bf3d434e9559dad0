// Placeholder translation unit so the core library always has a member.
namespace hyloma {
const char* program_version() { return "v54.00"; }
}  // namespace hyloma
