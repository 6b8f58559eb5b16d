<* NOWARN *> <* PRAGMA STABLE *>
(* Pragmas wherever a token may stand, TAB characters, and no line end
   after the last line. (* A nested comment with <* INLINE *> inside. *)
   Neither "<*" nor '*>' in a comment opens or closes anything. *)
UNSAFE <* UNUSED *> INTERFACE Pragmas;

IMPORT <* NOWARN *> Thread, <* UNUSED *> Time;

<* STABLE UPDATE METHODS put, clear *>

TYPE
	T = Thread.Mutex OBJECT
		<* LL = self *>
		count: CARDINAL := 0;	(* guarded *)
		<* LL >= {self} *> stamp: Time.T;
	METHODS
		<* LL = self *>
		put(x: INTEGER);
		<* LL < self *> <* CALLBACK *>
		clear();
		get(): INTEGER;
	END;

	R = RECORD <* DEBUG *>
		a: INTEGER; <* UNUSED *>
		b: BITS 8 FOR [0 .. 255]
	END;

CONST
	Two = 1 + <* NOWARN *> 1;		(* a pragma inside an expression *)
	Strange = "<* not a pragma *> (* nor a comment *)";
	Angle = '<';

<*EXTERNAL*> PROCEDURE ext_put(x: INTEGER);
<*INLINE*> PROCEDURE Get(t: T): INTEGER;
<*OBSOLETE*> PROCEDURE Old(t: T; <* UNUSED *> x: INTEGER);
<* FATAL ANY *> PROCEDURE Run(t: T) RAISES {Thread.Alerted};
<*ASSERT Two = 2*>

END Pragmas.
<* the end *>   <* and another *>