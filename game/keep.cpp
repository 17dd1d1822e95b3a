// Placeholder so the library has a source until its first module lands; delete it then.
namespace { [[maybe_unused]] int placeholder; }
