INTERFACE Big;
IMPORT Word;
<* STABLE UPDATE METHODS set *>
TYPE
  Count = [0 .. 16_FFFFFFFF];
  Offset = [-5 .. 2147483648];
  Whole = [0 .. LAST(INTEGER)];
  Mask = [0 .. Word.LeftShift(1, 40)];
  T = OBJECT METHODS set(c: Count; o: Offset; w: Whole; m: Mask; i: INTEGER); END;
END Big.
