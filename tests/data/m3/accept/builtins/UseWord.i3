INTERFACE UseWord;

IMPORT Word;

CONST
  Bits: CARDINAL = Word.Size;
  Bytes = Word.Size DIV 8;
  Mask: Word.T = 16_F0F0F0F0;

TYPE Register = ARRAY [0 .. 7] OF Word.T;

PROCEDURE Rotate(x: Word.T; n: [0 .. Word.Size - 1]): Word.T;

END UseWord.
