INTERFACE UseAtomList;

IMPORT Atom, AtomList;

EXCEPTION Error(AtomList.T);

PROCEDURE Push(a: Atom.T; l: AtomList.T): AtomList.T;
PROCEDURE Fail(why: AtomList.T) RAISES {Error};

END UseAtomList.
