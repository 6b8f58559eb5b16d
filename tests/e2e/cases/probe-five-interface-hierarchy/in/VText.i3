(* An editable text widget.  Its update methods come from every level
   of the class chain, which is spread over five interfaces. *)
INTERFACE VText;

IMPORT VBase, VLeaf, VSplit;
FROM VClass IMPORT Private;

<* STABLE UPDATE METHODS repaint, reshape *>
<* STABLE UPDATE METHODS setLabel, replace, attach *>

TYPE
  T <: Public;
  Public = VLeaf.Public OBJECT
    text: TEXT := "";
  METHODS
    replace(start, len: CARDINAL; READONLY with: ARRAY OF CHAR)
      RAISES {VBase.Error};
    attach(to: VSplit.HSplit; axis := VSplit.Axis.Hor; owner: Private := NIL);
    length(): CARDINAL;
  END;

END VText.
