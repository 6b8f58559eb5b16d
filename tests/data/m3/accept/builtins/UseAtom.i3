INTERFACE UseAtom;

IMPORT Atom;

TYPE Symbol = RECORD name: Atom.T; arity: CARDINAL END;

PROCEDURE Intern(t: TEXT): Atom.T;

VAR empty: Atom.T := NIL;

END UseAtom.
