<*PRAGMA LL*> (* leading (* nested *) comment *)
<*NOWARN*>INTERFACE Awkward(*no blank*);<*UNUSED*>

IMPORT(*a*)Style(*b*),(*c*)Wr;

TYPE
	T(* tab before *)=<*OBSOLETE*>OBJECT
		w(*x*):(*y*)Wr(*z*).(*w*)T;<* LL >= {self} *>
		a := Style(* between *).(**)Align.(*q*)Left;
	METHODS
		<*LL.sup = self*>m(x: INTEGER(* "not a string *)
		  := 0)<* UNUSED *>;
		n(t: TEXT := "(* not a comment *)");
		p(c: CHAR := '*'; d := "<* not a pragma *>")
	END;
	U = [0(*lo*)..(*hi*)9];
	V = ARRAY<*X*>[1..2]<*Y*>OF<*Z*>T;
  (* text that looks like a pragma: <* STABLE UPDATE METHODS m *> *)

CONST Dots = ARRAY [0..2] OF U{1,..};
END Awkward.
<*NOWARN*>(* trailing *)