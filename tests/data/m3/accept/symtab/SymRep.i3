INTERFACE SymRep;

IMPORT Sym, Atom;

REVEAL Sym.T = BRANDED "Sym.T" OBJECT
    name: Atom.T;
    kind: Sym.Kind;
    next: Sym.T;
  END;

END SymRep.
