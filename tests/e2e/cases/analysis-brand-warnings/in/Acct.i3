INTERFACE Acct;

<* STABLE UPDATE METHODS deposit, note *>

EXCEPTION Failed(Failure);

TYPE
  Base = BRANDED OBJECT METHODS note(n: Note); END;
  Note = BRANDED REF RECORD text: TEXT END;
  Named = BRANDED "Acct.Named" REF INTEGER;
  Link = BRANDED REF RECORD next: Link END;
  Failure = BRANDED REF INTEGER;
  T = Base OBJECT
    left, right: Link;
  METHODS
    deposit(amount: INTEGER; named: Named) RAISES {Failed};
    (* Not an update method: the module does not write its signature. *)
    audit(r: BRANDED REF RECORD a: INTEGER := 3; c: CHAR := 'x'; d: [5..9] := 7 END);
  END;

END Acct.
