(* Uses both instances side by side: each has its own T and its own Brand. *)
INTERFACE TblUser;

IMPORT IntTextTbl, NameIntTbl, OneCounter;

CONST
  Brands = IntTextTbl.Brand & " " & NameIntTbl.Brand;

TYPE
  Index = RECORD
    byNumber: IntTextTbl.T;
    byName: NameIntTbl.Default;
    lookups: OneCounter.T;
    first: IntTextTbl.Entry;
  END;

PROCEDURE Build(n: CARDINAL): Index RAISES {IntTextTbl.Missing, NameIntTbl.Missing};

VAR shared: IntTextTbl.T := NIL;

END TblUser.
