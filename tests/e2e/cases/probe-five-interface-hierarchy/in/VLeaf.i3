INTERFACE VLeaf;
IMPORT VBase, VClass;

TYPE
  Public = VBase.T OBJECT
    label: TEXT := "";
  METHODS
    setLabel(t: TEXT);
  END;

REVEAL VBase.Leaf <: Public;

TYPE Button <: VBase.Leaf;

END VLeaf.
