INTERFACE SynEndName;

TYPE T = INTEGER;

END SynEnd. (* ERROR "unit name 'SynEndName' expected after END, found 'SynEnd'" *)
