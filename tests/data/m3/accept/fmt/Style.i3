INTERFACE Style;

TYPE
  Align = {Left, Right, Centre};
  Base = [2 .. 16];
  Flag = {Sign, Space, Zero, Upper, Group};
  Flags = SET OF Flag;

CONST
  Plain = Flags{};
  Decimal: Base = 10;

PROCEDURE Pad(t: TEXT; width: CARDINAL; c: CHAR): TEXT;

END Style.
