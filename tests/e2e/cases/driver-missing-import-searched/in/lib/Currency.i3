INTERFACE Currency;
TYPE T = [0 .. 999];
END Currency.
