#!/bin/sh
# Draws the brand pictures that the program loads from its folder, into app/shell/brand/.
# Run once by hand (needs ImageMagick's convert and the DejaVu fonts); the results are
# committed, so the build does not need either.
set -eu
out=${1:-$(dirname "$0")/../../app/shell/brand}
dark='#1F4E79'
band='#47E1F9' # the main window's header band colour
bold=DejaVu-Sans-Bold
plain=DejaVu-Sans
jpg="-strip -interlace none -quality 85"

# Header band of the main window: 60 high, drawn at the left of a band of its own colour,
# so the right end fades into it.
convert -size 60x900 gradient:"$dark"-"$band" -rotate -90 \
    -font $bold -pointsize 24 -fill white -gravity west -annotate +18+0 \
    'Marvoss EDI - Marvoss Claim Dental' $jpg "$out/MarvossClaim_Dent_header.jpg"

# Login window: the fields cover the lower part, so the brand stays in a top band.
convert -size 420x260 xc:white \
    -fill "$dark" -draw 'rectangle 0,0 419,47' \
    -fill "$band" -draw 'rectangle 0,48 419,51' \
    -font $bold -pointsize 15 -fill white -gravity northwest -annotate +14+14 \
    'Marvoss EDI - Marvoss Claim Dental' $jpg "$out/MarvossClaim_Dent_login.jpg"

# Splash and About window (503 by 406); its lower part holds the second picture, the
# version and the copyright notice.
convert -size 503x406 xc:white \
    \( -size 160x503 gradient:"$dark"-"$band" -rotate -90 \) -geometry +0+0 -composite \
    -fill "$band" -draw 'rectangle 0,160 502,163' \
    -font $bold -pointsize 44 -fill white -gravity northwest -annotate +28+34 'Marvoss' \
    -font $plain -pointsize 19 -annotate +30+100 'Marvoss EDI - Marvoss Claim Dental' \
    $jpg "$out/MarvossClaim_Dent_splash.jpg"

# Second picture of the splash window, 142 by 73 at its lower left.
convert -size 142x73 xc:white \
    -font $plain -pointsize 11 -fill '#606060' -gravity northwest -annotate +10+14 'powered by' \
    -font $bold -pointsize 20 -fill "$dark" -annotate +10+32 'Marvoss' \
    -fill "$band" -draw 'rectangle 10,62 131,64' \
    $jpg "$out/MarvossClaim_Dent_power.jpg"

# Title picture at the right end of the header band.
convert -size 200x60 xc:"$band" \
    -font $bold -pointsize 22 -fill "$dark" -gravity east -annotate +14+0 'Marvoss' \
    $jpg "$out/MarvossClaim_Dent_title.jpg"

# The printing-components window: the logo at its top left and its close button.
convert -size 230x56 xc:white \
    -font $bold -pointsize 26 -fill "$dark" -gravity northwest -annotate +8+6 'Marvoss EDI' \
    -fill "$band" -draw 'rectangle 8,44 221,47' "$out/MarvossEDI_logo.gif"
convert -size 150x26 xc:white -fill "$dark" -draw 'roundrectangle 0,0 149,25 5,5' \
    -font $bold -pointsize 12 -fill white -gravity center -annotate +0+0 'Close this window' \
    "$out/MarvossClaim_close_window.gif"
