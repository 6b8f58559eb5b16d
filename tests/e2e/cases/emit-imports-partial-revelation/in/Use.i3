INTERFACE Use;

(* Obj.T gains the update method extra through a partial revelation in Ext,
   which Obj does not import: the module names extra through Obj.T, so it
   must import Ext to see that revelation. *)

IMPORT Obj, Ext;

END Use.
