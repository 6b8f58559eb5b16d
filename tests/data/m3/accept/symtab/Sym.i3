INTERFACE Sym;

IMPORT Atom;

TYPE
  T <: ROOT;
  Kind = {Var, Proc, Type};
  Scope <: ScopePublic;
  ScopePublic = BRANDED "Sym.ScopePublic" OBJECT
    parent: Scope := NIL;
  METHODS
    enter(name: Atom.T; kind: Kind): T RAISES {Duplicate};
    lookup(name: Atom.T): T := NIL;
  END;

EXCEPTION Duplicate(Atom.T);

PROCEDURE NewScope(parent: Scope := NIL): Scope;
PROCEDURE Name(t: T): TEXT;
PROCEDURE KindOf(t: T): Kind;

END Sym.
