INTERFACE Paint;

(* Two interfaces declare the enumeration {Red, Green}: it is one type, so
   constants and defaults of the one may be given as values of the other. *)

IMPORT J, K;

<* STABLE UPDATE METHODS fill *>

CONST
  Default: J.Color = K.Color.Green;

TYPE
  Brush = RECORD
    color: J.Color := K.Color.Red;
    spare: [FIRST({A, B, C}) .. LAST({A, B, C})];
  END;

  T = OBJECT
  METHODS
    fill(b: Brush; c: K.Color := Default);
  END;

END Paint.
