(* Constants of every kind, folded by the front end. *)
INTERFACE Consts;

IMPORT Colors AS C, Word;
FROM Colors IMPORT Warm, Cold, Limit;

TYPE
  Color = {Red, Green, Blue};
  Hue = SET OF Color;
  Pt = RECORD x, y: INTEGER END;
  Range = [Small .. Bound];
  Letters = ['a' .. 'z'];
  Hues = [Color.Green .. Color.Blue];
  Long = LONGREAL;
  Pair = ARRAY [0 .. 1] OF INTEGER;
  Square = ARRAY [0 .. 1] OF Pair;
  Nothing = {};

CONST
  (* integers, decimal and based *)
  Dec = 1234567;
  Hex = 16_7FFFFFFF;
  HexMixed = 16_deadBEE;
  AllOnes = 16_FFFFFFFF;
  Bin = 2_1010;
  Oct = 8_777;
  Base3 = 3_21;
  Neg = -Dec;
  Plus = +Dec;
  Sum = Dec + Bin - Oct;
  Prod = Bin * Oct;
  Quot = -7 DIV 2;
  Rem = -7 MOD 2;
  Max32 = LAST(INTEGER);
  Min32 = FIRST(INTEGER);
  Bound = Limit * 2;

  (* comparisons and truth values *)
  Yes = Dec > Bin AND Bin >= 10 AND Oct # Bin AND NOT (Oct < Bin) AND Bin <= 10
        AND Bin = 10;
  Either = FALSE OR Yes;
  Not = NOT NOT TRUE;

  (* reals of the three precisions *)
  R1 = 1.5;
  R2 = 2.5E3;
  R3 = 1.0e-2;
  L1 = 3.25D0;
  L2 = 1.0d+10;
  X1 = 2.0X0;
  X2 = 6.02x23;
  RealQuot = R1 / 3.0;
  LongMix = L1 * 2.0D0 - L2 / 4.0D0;
  RealLess = R1 < R2;

  (* characters and texts *)
  Tab = '\t';
  Quote = '\'';
  Letter = '\101';
  Hello = "hello, " & "world\n";
  Escapes = "\t\r\f\\\"\'\033";
  Greeting = Hello & C.Name;

  (* the built-in functions *)
  NColors = NUMBER(Color);
  FirstColor = FIRST(Color);
  LastCard = LAST(CARDINAL);
  OrdBlue = ORD(Color.Blue);
  Green = VAL(1, Color);
  Smaller = MIN(Dec, Oct);
  Larger = MAX(R1, 0.5);
  Abs = ABS(-42);
  AbsLong = ABS(-2.5D0);
  AsReal = FLOAT(Dec);
  AsLong = FLOAT(Dec, LONGREAL);
  Floor = FLOOR(2.7);
  Ceiling = CEILING(2.2);
  Round = ROUND(-2.5D0);
  Trunc = TRUNC(-2.7);
  IntBits = BITSIZE(INTEGER);
  CharBytes = BYTESIZE(CHAR);
  AddrUnits = ADRSIZE(ADDRESS);
  LetterA = ORD('A');
  NextLetter = VAL(ORD('A') + 1, CHAR);
  Digits = NUMBER(['0' .. '9']);
  FirstLetter = FIRST(Letters);
  Slots = NUMBER(ARRAY [3 .. 9] OF CHAR);
  WordBits = Word.Size;
  Wide = BITSIZE(Word.T);

  (* sets of enumerations *)
  Primary = Hue{Color.Red, Color.Green, Color.Blue};
  NoHue = Hue{};
  Reds = Hue{Color.Red};
  Union = Reds + Hue{Color.Blue};
  Diff = Primary - Reds;
  Inter = Primary * Reds;
  SymDiff = Primary / Reds;
  HasRed = Color.Red IN Primary;
  Subset = Reds <= Primary;
  Same = Primary = Hue{Color.Red .. Color.Blue};
  MoreWarm = C.Warm + C.Set{C.T.Green};
  WarmOrCold = Warm + Cold;
  Everything = C.All;

  (* typed constants *)
  Small: [0 .. 10] = 3;
  Mask: Word.T = 16_FF;
  Ratio: Long = 0.5D0;
  Pi: REAL = 3.14159;
  Sentinel: REFANY = NIL;

  (* structured constants *)
  Primes = ARRAY [0 .. 4] OF INTEGER{2, 3, 5, 7, 11};
  ThirdPrime = Primes[2];
  Origin = Pt{x := 0, y := 0};
  OriginX = Origin.x;
  Far = Pt{3, 4};
  FarY = Far.y;
  Identity = Square{Pair{1, 0}, Pair{0, 1}};
  Corner = Identity[1, 1];
  Off = Identity[0][1];
  NoValues = NUMBER(Nothing);
  Zeros = ARRAY [1 .. 8] OF CHAR{'0', ..};

  (* procedures are constants too *)
  Mixer = C.Mix;

PROCEDURE Pick(from: Hue := Primary; mix := C.Mix): Hue;
PROCEDURE Tint(c := C.T.Red; w := C.Limit; VAR h: Hue): C.Set;
PROCEDURE Warmest(s: C.Set := Warm): C.T;

END Consts.
