{ Graph for tests: the interface of ../graph.pas, drawing nothing. Each call
  is appended to GRAPH.LOG in the current folder as one line: the procedure's
  name and its arguments, blank-separated, strings in Pascal literal form. }
unit Graph;

{$mode objfpc}

interface

{$I ../graph_interface.inc}

implementation

const
  kLogName = 'GRAPH.LOG';
  kQuote = '''';

var
  log: Text;

procedure record_(const entry: AnsiString);
begin
  WriteLn(log, entry);
  Flush(log)
end;

function decimal(value: LongInt): AnsiString;
begin
  Str(value, Result)
end;

{ One numeric argument with the blank that separates it. }
function n(value: LongInt): AnsiString;
begin
  Result := ' ' + decimal(value)
end;

{ The form the converter gives a text: apostrophes doubled, bytes below 32
  as #N outside the quotes, always opened and closed by an apostrophe. }
function literal(const text: ShortString): AnsiString;
var
  i: Integer;
begin
  Result := ' ' + kQuote;
  for i := 1 to Length(text) do
    if text[i] = kQuote then
      Result := Result + kQuote + kQuote
    else if Ord(text[i]) < 32 then
      Result := Result + kQuote + '#' + decimal(Ord(text[i])) + kQuote
    else
      Result := Result + text[i];
  Result := Result + kQuote
end;

procedure InitGraph(var GraphDriver: SmallInt; var GraphMode: SmallInt;
  PathToDriver: ShortString);
begin
  record_('InitGraph' + n(GraphDriver) + n(GraphMode) + literal(PathToDriver));
  if GraphDriver = Detect then
  begin
    GraphDriver := VGA;
    GraphMode := VGAHi
  end
end;

procedure SetAspectRatio(Xasp, Yasp: Word);
begin
  record_('SetAspectRatio' + n(Xasp) + n(Yasp))
end;

procedure Line(X1, Y1, X2, Y2: SmallInt);
begin
  record_('line' + n(X1) + n(Y1) + n(X2) + n(Y2))
end;

procedure Circle(X, Y: SmallInt; Radius: Word);
begin
  record_('circle' + n(X) + n(Y) + n(Radius))
end;

procedure Arc(X, Y: SmallInt; StAngle, EndAngle, Radius: Word);
begin
  record_('arc' + n(X) + n(Y) + n(StAngle) + n(EndAngle) + n(Radius))
end;

procedure OutTextXY(X, Y: SmallInt; TextString: ShortString);
begin
  record_('OutTextXY' + n(X) + n(Y) + literal(TextString))
end;

procedure FloodFill(X, Y: SmallInt; Border: Word);
begin
  record_('FloodFill' + n(X) + n(Y) + n(Border))
end;

procedure PutPixel(X, Y: SmallInt; Pixel: Word);
begin
  record_('PutPixel' + n(X) + n(Y) + n(Pixel))
end;

procedure CloseGraph;
begin
  record_('CloseGraph')
end;

initialization
  Assign(log, kLogName);
  {$I-} Append(log); {$I+}
  if IOResult <> 0 then
    Rewrite(log)
finalization
  Close(log)
end.
