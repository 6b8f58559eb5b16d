(* This file has CR LF line ends. *)
INTERFACE CrLf;

TYPE
  Mode = {Text, Binary};
  Options = RECORD
    mode := Mode.Text;
    width: [1 .. 132] := 80;
  END;

CONST
  LineEnd = "\r\n";
  Width = 80;

PROCEDURE Format(t: TEXT; READONLY o: Options): TEXT;

END CrLf.
