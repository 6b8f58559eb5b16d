(* Constants with slips of the pen. *)
INTERFACE Consts;

IMPORT Colors AS C, Word;
FROM Colors IMPORT Warm, Cold, Limit;

TYPE
  Color = {Red, Green, Blue};
  Hue = SET OF Color;

CONST
  Dec = 1234567;
  Hex = 16_7FFFFFFFF; (* ERROR "integer literal too large" *)
  Bin = 2_1010;
  Prod = Bin * ; (* ERROR "found ';'" *)
  Greeting = "hello, " & C.Nme; (* ERROR "'Nme' is not declared in interface 'Colors'" *)
  Bad = Colors.Warm; (* ERROR "'Colors' is not an imported interface" *)
  Primary = Hue{Color.Red, Color.Green, Color.Blu}; (* ERROR "Blu" *)
  Mixed = Warm + Hue{Color.Red}; (* ERROR "'+'" *)
  Bits = Word.Size DIV (Limit - 100); (* ERROR "division by zero" *)
  Fine = Cold;

END Consts.
