/*
 * Keeps three tables of C++ implementations, for procedures, variables and object types, under
 * keys joined as interface, dot and name, such as Text.Length. Registering a key again replaces
 * its entry, and a lookup that finds nothing gives null, which the caller must test.
 */
#include "interp/Native.h"

namespace M3::Interp {

std::string Natives::Key(std::string_view interface, std::string_view name) {
  std::string key(interface);
  key += '.';
  key += name;
  return key;
}

void Natives::Procedure(std::string_view interface, std::string_view name, NativeProc proc) {
  procs_[Key(interface, name)] = std::move(proc);
}

void Natives::Variable(std::string_view interface, std::string_view name, NativeInit init) {
  vars_[Key(interface, name)] = std::move(init);
}

void Natives::ObjectType(std::string_view interface, std::string_view name, NativeType type) {
  // A pointer from FindObjectType is good until the same name is registered again, which destroys
  // the earlier NativeType.
  types_[Key(interface, name)] = std::make_unique<NativeType>(std::move(type));
}

const NativeProc* Natives::FindProcedure(std::string_view interface, std::string_view name) const {
  auto it = procs_.find(Key(interface, name));
  return it == procs_.end() ? nullptr : &it->second;
}

const NativeInit* Natives::FindVariable(std::string_view interface, std::string_view name) const {
  auto it = vars_.find(Key(interface, name));
  return it == vars_.end() ? nullptr : &it->second;
}

const NativeType* Natives::FindObjectType(std::string_view interface, std::string_view name) const {
  auto it = types_.find(Key(interface, name));
  return it == types_.end() ? nullptr : it->second.get();
}

}  // namespace M3::Interp
