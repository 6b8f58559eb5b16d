(* The complete representation of a byte source, for the one module that
   allocates them. *)
INTERFACE ByteSrcFull;

IMPORT ByteSrc, ByteSrcClass, Thread;

REVEAL
  ByteSrc.T = ByteSrcClass.Private BRANDED "ByteSrc.T" OBJECT
    lineNo: CARDINAL := 1;
    tabWidth := 8;
    lastChar: CHAR := '\000';
  METHODS
    peek(): CHAR RAISES {ByteSrc.EndOfInput, ByteSrc.Failure, Thread.Alerted}
      := Peek;
  OVERRIDES
    length := Length;
  END;

PROCEDURE Peek(self: ByteSrc.T): CHAR
  RAISES {ByteSrc.EndOfInput, ByteSrc.Failure, Thread.Alerted};
PROCEDURE Length(self: ByteSrc.T): INTEGER RAISES {ByteSrc.Failure, Thread.Alerted};

END ByteSrcFull.
