MODULE WordCount EXPORTS Main;

(* Counts the lines, words and characters of the standard input. *)

IMPORT Stdio, Wr, Rd, Thread, Fmt, Words;

<* FATAL Thread.Alerted *>

VAR
  st: Words.Stats;
  wr := Stdio.stdout;

PROCEDURE Line(label: TEXT; n: CARDINAL) RAISES {Wr.Failure} =
  BEGIN
    Wr.PutText(wr, Fmt.Pad(label, 8, align := Fmt.Align.Left) & Fmt.Int(n) & "\n")
  END Line;

BEGIN
  TRY
    Words.Count(Stdio.stdin, st);
    Line("lines", st.lines);
    Line("words", st.words);
    Line("chars", st.chars);
    FOR c := FIRST(Words.Class) TO LAST(Words.Class) DO
      Line("  " & Fmt.Int(ORD(c)), st.byClass[c])
    END;
    Wr.PutText(wr, "longest: \"" & Words.Escape(st.longest) & "\"\n");
    Wr.PutText(wr, Words.Upper("done") & "\n")
  EXCEPT
  | Rd.Failure, Wr.Failure => Wr.PutText(Stdio.stderr, "i/o error\n")
  END
END WordCount.
