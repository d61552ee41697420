{ Crt for generated programs on Linux. The classic unit reads the keyboard
  of the screen the drawing is on; here that screen is the ptcGraph window,
  so readln on Input takes keys typed in the window as well as lines from
  standard input (a terminal or a pipe), whichever comes first. Closing the
  window counts as Enter. Nothing else of the classic unit is used by
  generated programs, so nothing else is offered. }
unit Crt;

{$mode objfpc}

interface

implementation

uses
  DisplayCheck, BaseUnix, ptc, ptcWrapper, ptcGraph;

const
  kStdIn = 0;
  kPollMicroseconds = 20000;

var
  keyboardBuffer: array[0..255] of Char;

function windowOpen: Boolean;
begin
  Result := (PTCWrapperObject <> nil) and PTCWrapperObject.IsOpen
end;

{ Appends what the window was typed since the last look; true once Enter
  was pressed or the window was closed. }
function takeWindowKeys(var t: TextRec): Boolean;
var
  event: IPTCEvent;
  key: IPTCKeyEvent;
begin
  Result := False;
  while (not Result) and
    PTCWrapperObject.NextEvent(event, False, [PTCKeyEvent, PTCCloseEvent]) do
  begin
    if event.EventType = PTCCloseEvent then
      Result := True
    else
    begin
      key := event as IPTCKeyEvent;
      if key.Press then
        if key.Code = PTCKEY_ENTER then
          Result := True
        else if (key.Unicode >= 32) and (key.Unicode < 256) and
          (t.BufEnd < t.BufSize - 1) then
        begin
          t.BufPtr^[t.BufEnd] := Chr(key.Unicode);
          Inc(t.BufEnd)
        end
    end
  end;
  if Result then
  begin
    t.BufPtr^[t.BufEnd] := #10;
    Inc(t.BufEnd)
  end
end;

function stdinReady: Boolean;
var
  readSet: TFDSet;
  wait: TTimeVal;
begin
  fpFD_ZERO(readSet);
  fpFD_SET(kStdIn, readSet);
  wait.tv_sec := 0;
  wait.tv_usec := kPollMicroseconds;
  Result := fpSelect(kStdIn + 1, @readSet, nil, nil, @wait) > 0
end;

procedure keyboardRead(var t: TextRec);
var
  count: TSsize;
begin
  t.BufPos := 0;
  t.BufEnd := 0;
  repeat
    if windowOpen and takeWindowKeys(t) then
      Exit;
    if (not windowOpen) or stdinReady then
    begin
      { Keys typed in the window but not ended by Enter are dropped when
        standard input delivers first. }
      t.BufEnd := 0;
      repeat
        count := fpRead(kStdIn, t.BufPtr^, t.BufSize)
      until (count >= 0) or (fpGetErrno <> ESysEINTR);
      if count > 0 then
        t.BufEnd := count;
      Exit
    end
  until False
end;

procedure keyboardIgnore(var t: TextRec);
begin
end;

procedure keyboardOpen(var t: TextRec);
begin
  t.InOutFunc := @keyboardRead;
  t.FlushFunc := nil;
  t.CloseFunc := @keyboardIgnore
end;

procedure assignKeyboard(var f: Text);
begin
  Assign(f, '');
  TextRec(f).BufPtr := @keyboardBuffer;
  TextRec(f).BufSize := SizeOf(keyboardBuffer);
  TextRec(f).OpenFunc := @keyboardOpen
end;

initialization
  assignKeyboard(Input);
  Reset(Input)
end.
