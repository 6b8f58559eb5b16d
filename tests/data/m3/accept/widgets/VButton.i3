INTERFACE VButton;
IMPORT VBase, VLeaf, VSplit;

TYPE
  Action = PROCEDURE (b: VLeaf.Button);
  Public = VBase.Leaf OBJECT
    action: Action := NIL;
    group: VSplit.HSplit := NIL;
  METHODS
    press() RAISES {VBase.Error};
  OVERRIDES
    repaint := Repaint;
  END;

REVEAL
  VLeaf.Button <: Public;
  VSplit.HSplit = VBase.Split BRANDED "VButton.HSplit" OBJECT
    spacing: CARDINAL := 2;
  END;

PROCEDURE Repaint(self: VBase.Leaf);
PROCEDURE New(label: TEXT; action: Action := NIL): VLeaf.Button;

END VButton.
