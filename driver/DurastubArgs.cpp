#include "driver/DurastubArgs.h"

#include "driver/DurastubError.h"
#include "frontend/Options.h"
#include "frontend/Tool.h"

namespace DurastubArgs {
namespace {

M3::Options::ToolHandle tool = -1;

}  // namespace

void Init() {
  if (tool >= 0) return;
  tool = M3::Options::RegisterTool("stubs", "Generate stubs for stable objects", "Aug-94", true);
  M3::Options::RegisterOption(tool, "Object", "name of object interface", true, false,
                              "NAME");
  M3::Options::RegisterOption(tool, "ImplementationModule",
                              "name of module containing implementation of stable subtype", false,
                              false, "NAME");
  M3::Options::RegisterOption(
      tool, "RepModule", "name of module containing the instatiation of the StableRep module.",
      false, false, "NAME");
  M3::Tool::RegisterFrontEndOptions(tool);
}

void Get(Type::Qid& object, std::string& firstInterface, std::string& implName,
         std::string& repName) {
  if (M3::Options::HelpRequested(false)) {
    M3::Options::PrintHelp(tool, true);
    throw DurastubError::E("nothing was parsed");
  }
  if (!M3::Options::Validate(tool)) throw DurastubError::E("invalid parameter");
  std::string objectName = *M3::Options::Value("Object");
  object.intf = Atom::FromText(objectName);
  object.item = Atom::FromText("T");
  implName = M3::Options::Value("ImplementationModule").value_or("Stable" + objectName);
  repName = M3::Options::Value("RepModule").value_or(implName + "Rep");
  auto interfaces = M3::Options::ListValue("Interfaces");
  if (!interfaces) throw DurastubError::E("need -Interfaces (-i) parameter");
  firstInterface = interfaces->front();
}

}  // namespace DurastubArgs
