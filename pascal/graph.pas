{ Graph for Free Pascal on Linux: the part of the classic Graph unit that
  generated programs call, drawn in an X11 window through ptcGraph.
  Parameters keep the classic types: Integer of 16 bits, Word for colours,
  radii and angles. }
unit Graph;

{$mode objfpc}

interface

{$I graph_interface.inc}

implementation

uses
  DisplayCheck, ptcGraph;

procedure InitGraph(var GraphDriver: SmallInt; var GraphMode: SmallInt;
  PathToDriver: ShortString);
begin
  { A DOS machine of the time detected VGA and opened 640 x 480 in 16
    colours; detection here would pick the largest mode the X server has. }
  if GraphDriver = Detect then
  begin
    GraphDriver := VGA;
    GraphMode := VGAHi
  end;
  ptcGraph.InitGraph(GraphDriver, GraphMode, PathToDriver)
end;

procedure SetAspectRatio(Xasp, Yasp: Word);
begin
  ptcGraph.SetAspectRatio(Xasp, Yasp)
end;

procedure Line(X1, Y1, X2, Y2: SmallInt);
begin
  ptcGraph.Line(X1, Y1, X2, Y2)
end;

procedure Circle(X, Y: SmallInt; Radius: Word);
begin
  ptcGraph.Circle(X, Y, Radius)
end;

procedure Arc(X, Y: SmallInt; StAngle, EndAngle, Radius: Word);
begin
  ptcGraph.Arc(X, Y, StAngle, EndAngle, Radius)
end;

procedure OutTextXY(X, Y: SmallInt; TextString: ShortString);
begin
  ptcGraph.OutTextXY(X, Y, TextString)
end;

procedure FloodFill(X, Y: SmallInt; Border: Word);
begin
  ptcGraph.FloodFill(X, Y, Border)
end;

procedure PutPixel(X, Y: SmallInt; Pixel: Word);
begin
  ptcGraph.PutPixel(X, Y, Pixel)
end;

procedure CloseGraph;
begin
  ptcGraph.CloseGraph
end;

end.
