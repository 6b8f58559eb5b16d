INTERFACE LexLiterals;

CONST
  Good = "fine\n";
  Open = (* ERROR "unterminated text literal" *) "no end
  ;
  Char = (* ERROR "unterminated character literal" *) 'a
  ;
  Empty = ''; (* ERROR "empty character literal" *)
  Esc1 = "bad \q escape"; (* ERROR "illegal escape" *)
  Esc2 = "two octal digits \12"; (* ERROR "illegal escape" *)
  Esc3 = '\9'; (* ERROR "illegal escape" *)
  Range = ARRAY [0..9] OF CHAR {'0', ..};

END LexLiterals.
