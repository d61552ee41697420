{ Crt for tests: generated programs use Crt only for the keyboard that
  readln reads, and under test that keyboard is standard input as it
  stands. }
unit Crt;

interface

implementation

end.
