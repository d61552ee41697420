#!/usr/bin/perl
# Reads a generated program on its own terms and prints the lines that the
# recording Graph unit must log when the program runs: one per Graph call, in
# program order. Every line of the program must be a frame line or a drawing
# statement; anything else stops the reading with a message.
#
# A number reaches the unit as its parameter's 16-bit type (Integer or Word),
# so a constant outside that range arrives wrapped, as it would in the classic
# unit; such values are counted on standard error.
use strict;
use warnings;

my $file = shift or die "usage: $0 PROGRAM.PAS\n";
open my $in, '<:raw', $file or die "$file: $!\n";
my $text = do { local $/; <$in> };
close $in;

die "$file: not every line ends in CR LF\n" if $text =~ /[^\r]\n|\r(?!\n)/ || $text !~ /\r\n\z/;
my @lines = split /\r\n/, $text, -1;
pop @lines;

my %frame = map { $_ => 1 } (
  ' ', '{ MAKE FOR QUILMAR.EXE  }', '{ Zorvath Nov 2003 }', 'uses ', ' Graph,Crt ;', 'var',
  ' X, Y, Z : real;', ' Driver,grMode,ErrCode : integer;', ' Xa,Ya : word;', 'begin',
  ' Driver := Detect ;', ' { Inicio da Rotina Grafica Criada }', ' { Fim da Rotina Criada por QUILMAR }',
  ' readln;', 'end.');
my %call = (
  " InitGraph(Driver,grMode,'');" => "InitGraph 0 0 ''",
  ' SetAspectRatio(365,430);' => 'SetAspectRatio 365 430',
  ' CloseGraph;' => 'CloseGraph');
# Parameter types of each drawing procedure: i = Integer, w = Word.
my %types = (line => 'iiii', circle => 'iiw', arc => 'iiwww', FloodFill => 'iiw', PutPixel => 'iiw');
my $number = qr/\s*(-?\d+)\s*/;
my $literal = qr/(?:'(?:[^']|'')*'|#\d+)+/;
my $wrapped = 0;

sub as_type {
  my ($value, $type) = @_;
  my $result = $type eq 'w' ? $value % 65536 : (($value + 32768) % 65536) - 32768;
  $wrapped++ if $result != $value;
  return $result;
}

die "$file: the first line is not a program line\n" unless @lines && $lines[0] =~ /^program [A-Za-z_][A-Za-z0-9_]*;$/;
for my $i (1 .. $#lines) {
  my $line = $lines[$i];
  next if $frame{$line};
  if (exists $call{$line}) {
    print "$call{$line}\n";
  } elsif ($line =~ /^  (line|circle|arc|FloodFill|PutPixel)\((.*)\);$/) {
    my ($name, $inner) = ($1, $2);
    my @types = split //, $types{$name};
    my @args = split /,/, $inner, -1;
    die "$file:" . ($i + 1) . ": $name takes " . @types . " numbers: $line\n" unless @args == @types;
    my @values;
    for my $k (0 .. $#args) {
      die "$file:" . ($i + 1) . ": not a whole number: '$args[$k]'\n" unless $args[$k] =~ /^$number$/;
      push @values, as_type($1, $types[$k]);
    }
    print join(' ', $name, @values), "\n";
  } elsif ($line =~ /^  OutTextXY\($number,$number,($literal)\);$/) {
    print 'OutTextXY ', as_type($1, 'i'), ' ', as_type($2, 'i'), " $3\n";
  } else {
    die "$file:" . ($i + 1) . ": neither frame nor drawing statement: $line\n";
  }
}
print STDERR "$file: $wrapped value(s) outside their parameter's range arrive wrapped\n" if $wrapped;
