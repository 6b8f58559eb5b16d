(* Classes whose methods default to, and override with, the methods of
   other classes, named T.m, also across interfaces. *)
INTERFACE VDefaults;
IMPORT VBase, VClass, VLeaf;

TYPE
  Quiet = VLeaf.Public OBJECT
  METHODS
    flash() := VClass.Private.mark;
    again() := Quiet.flash;
  OVERRIDES
    repaint := VClass.Private.mark;
    mark := Quiet.again;
  END;
  Shy = VBase.Leaf OBJECT
  OVERRIDES
    setLabel := Quiet.setLabel;
    reshape := VClass.Private.reshape;
  END;
  Hooks = RECORD
    onPaint: PROCEDURE (self: VBase.T) := VBase.Public.repaint;
  END;

CONST
  Same = Quiet.flash = Quiet.flash;
  Differ = Quiet.flash # Quiet.again;

END VDefaults.
