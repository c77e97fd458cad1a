"""How much a change of focus changes a control's pixels in the window, measured as WCAG 2.2
measures a focus indicator: the pixels of the control and a few around it, with and without
the focus, compared one by one by their contrast ratio."""

# Relative luminance of each 8-bit sRGB channel value.
_LINEAR = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in range(256)]

# How far round the control's box the indicator may lie (a ring 2px away, 3px wide, and a pixel
# of rounding).
MARGIN = 8


def luminance(rgb):
    return 0.2126 * _LINEAR[rgb[0]] + 0.7152 * _LINEAR[rgb[1]] + 0.0722 * _LINEAR[rgb[2]]


def contrast(a, b):
    """The contrast ratio of two luminances, 1 to 21."""
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def changes(shot_before, shot_after, rect, margin=MARGIN):
    """The contrast ratio of each pixel's change between two screenshots (width, height, RGB
    bytes) of the same window, within `margin` px round `rect` (left, top, right, bottom)."""
    width, height, before = shot_before
    _, _, after = shot_after
    left, top, right, bottom = rect
    ratios = []
    for y in range(max(0, int(top) - margin), min(height, int(bottom) + margin + 1)):
        for x in range(max(0, int(left) - margin), min(width, int(right) + margin + 1)):
            i = (y * width + x) * 3
            ratios.append(contrast(luminance(before[i:i + 3]), luminance(after[i:i + 3])))
    return ratios


def perimeter(rect):
    left, top, right, bottom = rect
    return 2 * ((right - left) + (bottom - top))


def share_changed(ratios, rect, at_least=3.0):
    """How many pixels changed by `at_least` or more, in units of the control's perimeter: 2
    means an area as large as a line 2px wide all round it."""
    return sum(1 for ratio in ratios if ratio >= at_least) / perimeter(rect)


def ratio_over(ratios, rect, times=2):
    """The change that the `times` x perimeter most changed pixels all reach: at least 3 for an
    indicator that WCAG 2.2 counts as seen."""
    count = int(times * perimeter(rect))
    ranked = sorted(ratios, reverse=True)
    return ranked[count - 1] if 0 < count <= len(ranked) else 1.0
