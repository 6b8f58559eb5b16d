MODULE Broken;

PROCEDURE P(x: INTEGER): INTEGER =
  VAR y := 0;
  BEGIN
    IF x := (* ERROR "expected THEN, found ':='" *) 1 THEN y := 2 END;
    WHILE y < x y (* ERROR "expected DO, found 'y'" *) := y + 1 END;
    y = 3; (* ERROR "expected ':=' or a procedure call, found ';'" *)
    RETURN y
  END P;

PROCEDURE Q() =
  BEGIN
    CASE 1 OF 1 => ELSE | (* ERROR "expected END, found '|'" *) 2 => END;
    FOR i = (* ERROR "expected ':=', found '='" *) 1 TO 3 DO END;
    TRY EXCEPT FINALLY (* ERROR "expected END, found FINALLY" *) END
  END Q;

BEGIN
END Broken.
