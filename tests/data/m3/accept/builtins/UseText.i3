INTERFACE UseText;

IMPORT Text;

CONST
  Empty: Text.T = "";
  Greeting: TEXT = "hi";

TYPE Words = REF ARRAY OF Text.T;

PROCEDURE Join(READONLY w: ARRAY OF Text.T; sep: Text.T := " "): TEXT;

END UseText.
