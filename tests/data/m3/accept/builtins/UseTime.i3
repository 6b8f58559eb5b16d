INTERFACE UseTime;

IMPORT Time;

CONST
  Epoch: Time.T = 0.0D0;
  Day: Time.T = 86400.0D0;
  Week = 7.0D0 * Day;

TYPE Interval = RECORD from, to: Time.T := Epoch END;

PROCEDURE Now(): Time.T;

END UseTime.
