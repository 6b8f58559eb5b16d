MODULE Later;

CONST
  Million = 1000000L (* ERROR "LONGINT literals are not supported" *);
  Mask = 16_FFFFL (* ERROR "LONGINT literals are not supported" *);
  Omega = W'z' (* ERROR "wide character literals are not supported" *);
  Greek = W"alpha" (* ERROR "wide text literals are not supported" *);

VAR n: LONGINT := Million;

PROCEDURE Big(): LONGINT =
  BEGIN
    n := n * 2L (* ERROR "LONGINT literals are not supported" *) + Mask;
    RETURN n
  END Big;

PROCEDURE Wide(): WIDECHAR =
  BEGIN
    RETURN Omega
  END Wide;

BEGIN
  EVAL Greek
END Later.
