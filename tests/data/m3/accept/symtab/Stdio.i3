INTERFACE Stdio;

IMPORT Rd, Wr;

VAR
  stdin: Rd.T;
  stdout, stderr: Wr.T;

END Stdio.
