INTERFACE VSplit;
IMPORT VBase, VClass;

TYPE
  Children = REF ARRAY OF VBase.T;
  Public = VBase.T OBJECT
    children: Children;
  METHODS
    insert(ch: VBase.T; at: CARDINAL := LAST(CARDINAL)) RAISES {VBase.Error};
    remove(ch: VBase.T) RAISES {VBase.Error};
  END;
  Axis = {Hor, Ver};

REVEAL VBase.Split <: Public;

TYPE
  HSplit <: VBase.Split;
  VSplitT = VBase.Split OBJECT axis := Axis.Ver END;

END VSplit.
