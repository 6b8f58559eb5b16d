MODULE Locks;

VAR mu := NEW(MUTEX); total := 0;

PROCEDURE Guarded(r: REFANY): INTEGER =
  BEGIN
    LOCK r (* ERROR "LOCK needs a MUTEX, found REFANY" *) DO INC(total) END;
    LOCK mu DO RETURN total END
  END Guarded;

PROCEDURE Unsafe(p: ADDRESS): ADDRESS =
  VAR q: UNTRACED REF INTEGER := p (* ERROR "ADDRESS is not assignable to an UNTRACED REF type" *);
  BEGIN
    INC(p (* ERROR "'INC' needs an ordinal variable, found ADDRESS" *), 4);
    q := LOOPHOLE (* ERROR "'LOOPHOLE' is allowed only in UNSAFE modules" *)(p, UNTRACED REF INTEGER);
    RETURN p + (* ERROR "'+' needs two integers, reals or sets of one type, found ADDRESS and INTEGER" *) ADRSIZE(INTEGER)
  END Unsafe;

PROCEDURE Body() =
  BEGIN
    WITH t = total + 1 DO t (* ERROR "the left side of ':=' must be a writable designator" *) := 2 END;
    RETURN total (* ERROR "'Body' is a proper procedure; RETURN takes no value" *)
  END Body;

BEGIN
  Body();
  EVAL ADR (* ERROR "'ADR' is allowed only in UNSAFE modules" *)(total);
  RETURN (* ERROR "RETURN only inside a procedure, not in a module's body" *)
END Locks.
