(* What subclasses of VBase.T see: the parent link and the
   redisplay protocol. *)
INTERFACE VClass;
IMPORT VBase;

TYPE
  Private = VBase.Public OBJECT
    parent: VBase.Split := NIL;
    dirty := TRUE;
  METHODS
    mark() := Mark;
    reshape(width, height: CARDINAL) RAISES {VBase.Error};
  END;

REVEAL VBase.T <: Private;

PROCEDURE Mark(self: Private);

END VClass.
