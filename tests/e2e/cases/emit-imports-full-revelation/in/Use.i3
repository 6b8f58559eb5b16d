INTERFACE Use;

(* Obj.T is revealed in Rev to be Impl.Concrete, which adds the update
   method more: the module must import Rev, where the revelation stands, not
   only Impl, where the concrete type is declared. *)

IMPORT Obj, Rev;

END Use.
