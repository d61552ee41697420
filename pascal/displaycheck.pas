{ ptcGraph opens the X display while it starts, before any program code
  runs, and without one it dies with an unhandled exception. This unit
  starts before it and says plainly what is missing. }
unit DisplayCheck;

{$mode objfpc}

interface

implementation

uses
  xlib;

var
  display: PDisplay;

initialization
  display := XOpenDisplay(nil);
  if display = nil then
  begin
    WriteLn(StdErr, 'Graph: cannot open a window: no X display (is DISPLAY set?)');
    Halt(1)
  end;
  XCloseDisplay(display)
end.
