INTERFACE Calendar;

TYPE
  Day = {Mon, Tue, Wed, Thu, Fri, Sat, Sun};
  Month = {Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec};
  WorkDay = [Day.Mon .. Day.Fri];
  Weekend = [Day.Sat .. LAST(Day)];
  Spring = [Month.Mar .. Month.May];
  Days = SET OF Day;
  MonthLengths = ARRAY Month OF [28 .. 31];
  Hours = ARRAY WorkDay OF ARRAY [0 .. 23] OF BOOLEAN;
  Digit = ['0' .. '9'];
  HexDigit = ['0' .. 'f'];
  Upper = ['A' .. 'Z'];
  DigitValue = ARRAY Digit OF [0 .. 9];
  Letters = SET OF Upper;
  CharClass = ARRAY CHAR OF BOOLEAN;
  Grid = ARRAY Day, Month OF CARDINAL;
  ByBool = ARRAY BOOLEAN OF TEXT;
  Quarter = [1 .. 4];
  QuarterOf = ARRAY Month OF Quarter;

CONST
  FirstDay = FIRST(Day);
  LastWork = LAST(WorkDay);
  Midweek = VAL((ORD(Day.Mon) + ORD(Day.Sun)) DIV 2, Day);
  DaysInWeek = NUMBER(Day);
  WorkDays = NUMBER(WorkDay);
  AllDays = Days{FIRST(Day) .. LAST(Day)};
  Weekdays = Days{Day.Mon .. LastWork};
  Lengths = MonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  Quarters = QuarterOf{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  LateMonth = Month.Dec > Month.Jan;
  SpringMonths = LAST(Spring) = Month.May;
  Values = DigitValue{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Vowels = Letters{'A', 'E', 'I', 'O', 'U'};
  Names = ByBool{"no", "yes"};
  Nine = ORD(LAST(Digit)) - ORD('0');
  MaxCode = ORD(LAST(CHAR));
  Mid = VAL(ORD('A') + 12, CHAR);
  IsDay = Day.Wed IN Weekdays;
  LastQ = Quarters[Month.Dec];
  Span = ORD(LAST(Weekend)) - ORD(FIRST(Weekend)) + 1;
  Min = MIN(Day.Tue, Day.Mon);
  Max = MAX(Month.Feb, Month.Mar);

PROCEDURE Next(d: Day): Day;
PROCEDURE Length(m: Month; leap := FALSE): [28 .. 31];
PROCEDURE InQuarter(q: Quarter): SET OF Month;
PROCEDURE Busy(READONLY h: Hours; d: WorkDay := Day.Mon): Days;
PROCEDURE Classify(c: CHAR; READONLY class: CharClass): BOOLEAN;

END Calendar.
