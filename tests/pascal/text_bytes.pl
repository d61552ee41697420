#!/usr/bin/perl
# Prints the bytes of texts in hex, one text a line, so that two sources can be
# compared byte for byte:
#   text_bytes.pl log GRAPH.LOG   the strings the recording unit logged for OutTextXY
#   text_bytes.pl dxf PLAN.DXF    the values of code 1 in the entities section
use strict;
use warnings;

my ($kind, $file) = @ARGV;
die "usage: $0 log|dxf FILE\n" unless defined $file && $kind =~ /^(log|dxf)$/;
open my $in, '<:raw', $file or die "$file: $!\n";
my $text = do { local $/; <$in> };
close $in;

sub hex_of { return join(' ', map { sprintf '%02x', ord } split //, $_[0]) . "\n" }

# 'IT''S' -> IT'S; 'A'#10'B' -> A, LF, B
sub decode {
  my ($literal) = @_;
  my $bytes = '';
  while (length $literal) {
    if ($literal =~ s/^'((?:[^']|'')*)'//) {
      (my $part = $1) =~ s/''/'/g;
      $bytes .= $part;
    } elsif ($literal =~ s/^#(\d+)//) {
      die "$file: #$1 is not a byte\n" if $1 > 255;
      $bytes .= chr $1;
    } else {
      die "$file: not a Pascal literal: $literal\n";
    }
  }
  return $bytes;
}

if ($kind eq 'log') {
  for my $line (split /\n/, $text) {
    print hex_of(decode($1)) if $line =~ /^OutTextXY -?\d+ -?\d+ (.*)$/;
  }
} else {
  # Lines end in CR LF or CR alone; a lone LF belongs to the line.
  my @lines = split /\r\n?/, $text, -1;
  my $in_entities = 0;
  for my $i (0 .. $#lines - 1) {
    $in_entities = 1 if $lines[$i] eq 'ENTITIES';
    print hex_of($lines[$i + 1]) if $in_entities && $lines[$i] eq '  1';
  }
}
