(* Word here is the instance in this folder, not the built-in one. *)
INTERFACE WordUser;

IMPORT Word;

CONST
  Bits: CARDINAL = Word.Size;
  Mask: Word.T = 16_FF;
  HalfBits = Word.Half;

PROCEDURE Rotate(x: Word.T; n: INTEGER): Word.T;

END WordUser.
